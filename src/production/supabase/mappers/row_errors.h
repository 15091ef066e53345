#pragma once

#include <stdexcept>
#include <string>

// Errors of the row readers. They are plain errors, not repository failures: a repository
// passes them on unchanged. Each message names the column it is about.

// A column that is missing, null or of the wrong JSON type (a fractional integer included).
class RowTypeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A text column whose content does not have the expected form (a date that does not parse).
class RowFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
