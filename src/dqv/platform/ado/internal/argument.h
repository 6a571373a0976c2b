#pragma once

#include "dqv/platform/ado/enums.h"
#include "dqv/platform/ado/variant.h"

namespace dqv::ado {

/// The value for one `?` of a statement. Running the statement replaces the value of an output.
struct Argument {
  bool IsInput() const { return direction != adParamOutput && direction != adParamReturnValue; }
  bool IsOutput() const { return direction != adParamInput && direction != adParamUnknown; }

  _variant_t value;
  DataTypeEnum type = adVarWChar;
  ParameterDirectionEnum direction = adParamInput;
  long size = 0;
  int precision = 0;
  int scale = 0;
};

}  // namespace dqv::ado
