#pragma once

// Values in the form in which they pass to and from a driver.

#include <string>
#include <string_view>

#include "dqv/platform/ado/internal/argument.h"
#include "dqv/platform/ado/internal/odbc.h"

namespace dqv::ado {

struct DriverForm {
  SQLSMALLINT cType;
  SQLSMALLINT sqlType;
  SQLULEN size;
  SQLSMALLINT digits;
};

/// Puts the argument's value into `bytes`, and tells how to declare it so that all of it arrives.
DriverForm Encode(const Argument& argument, Dialect dialect, std::string& bytes);

/// The value that a driver gave as text, or as bytes for `VT_BYTES`.
_variant_t Decode(std::string_view text, VARTYPE type, Dialect dialect);

}  // namespace dqv::ado
