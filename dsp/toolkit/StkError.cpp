/*
 * Implements the printout of the toolkit's error exception, its only out-of-line member.
 */
#include "dsp/toolkit/StkError.h"

#include <iostream>

namespace stk
{

void StkError::printMessage() const
{
    std::cerr << '\n' << message_ << "\n\n";
}

} // namespace stk
