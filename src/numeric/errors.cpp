#include "numeric/errors.h"

namespace korvane {

// Out-of-line destructors anchor the vtables in this one translation unit.
Exception::~Exception() = default;
EConvertError::~EConvertError() = default;
EExternal::~EExternal() = default;
EMathError::~EMathError() = default;
EZeroDivide::~EZeroDivide() = default;
EInvalidOp::~EInvalidOp() = default;
EOverflow::~EOverflow() = default;

}  // namespace korvane
