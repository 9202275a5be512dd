#pragma once

#include <string>

namespace stk
{

// Exception carried by value out of DSPContext::handleError for errors of type 3 and above.
class StkError
{
public:
    // Error types as the toolkit numbers them; the system uses WARNING and FUNCTION_ARGUMENT.
    static constexpr int STATUS = 0;
    static constexpr int WARNING = 1;
    static constexpr int DEBUG_PRINT = 2;
    static constexpr int MEMORY_ALLOCATION = 3;
    static constexpr int MEMORY_ACCESS = 4;
    static constexpr int FUNCTION_ARGUMENT = 5;

    StkError (const std::string& message, int type = FUNCTION_ARGUMENT)
        : message_ (message), type_ (type) {}

    virtual ~StkError() = default;

    // Writes a newline, the message and two newlines to standard error.
    virtual void printMessage() const;

    virtual int getType() const noexcept { return type_; }
    virtual const std::string& getMessage() const noexcept { return message_; }
    virtual const char* getMessageCString() const noexcept { return message_.c_str(); }

private:
    std::string message_;
    int type_;
};

} // namespace stk
