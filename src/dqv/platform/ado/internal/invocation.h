#pragma once

#include <span>

#include "dqv/platform/ado/internal/database.h"

namespace dqv::ado {

/// The command type in an `options` argument, or `fallback` when it names none.
CommandTypeEnum CommandTypeOf(long options, CommandTypeEnum fallback = adCmdUnknown);

struct Invocation {
  CString sql;  ///< What the command text came to.
  Result result;
};

/// Runs SQL, reads a table or calls a procedure, and fills the outputs among `arguments`. Without a type, a lone name
/// is a procedure when there are arguments, and otherwise a table.
Invocation Invoke(Database& database, const CString& text, CommandTypeEnum type, std::span<Argument> arguments,
                  const RunOptions& options);

}  // namespace dqv::ado
