// The sine and cosine that Marble and Wood cut to whole levels, quickly: the
// result equals trunc(sin(angle) * scale + offset) computed with the
// library's sine, but a polynomial decides wherever that value is not within
// a hair of a whole number, which is nearly always.
#pragma once

int TruncatedSine(double angle, double scale, double offset);
int TruncatedCosine(double angle, double scale, double offset);
