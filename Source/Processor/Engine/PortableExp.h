#pragma once

// e^x in single precision, the same bits on every compiler and system: the phrase must not change with the
// maths library (glibc's and MinGW's expf differ in the last bit for some arguments, which moves the pick of a
// pad). Built only from IEEE basic operations, which are exact; rounded once, to the nearest float.
float portableExp (float x) noexcept;
