#pragma once

// Whether (x, y) lies in the rectangle (rx, ry, rw, rh) given in proportions of a w x h component:
// left and top edges inclusive, right and bottom exclusive. The edges are compared with a
// thousandth of a pixel of slack, so that a rectangle of 0.15 ... 0.85 on 100 pixels takes the
// pixels 15 to 84 although 0.15f x 100 lies a hair above 15 in single precision.
inline bool insideProportions (int x, int y, int w, int h, float rx, float ry, float rw, float rh)
{
    constexpr float slack = 1.0e-3f;
    const float fx = (float) x, fy = (float) y, fw = (float) w, fh = (float) h;
    return fx >= rx * fw - slack && fy >= ry * fh - slack
           && fx < rx * fw + rw * fw - slack && fy < ry * fh + rh * fh - slack;
}
