// Error classes. Every failure of a calculation is one of these; the error
// dialog uses the message alone. They are standard exceptions too, so that
// code which knows only std::exception still sees the message (what()).
#pragma once

#include <exception>
#include <string>

namespace korvane {

class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : message_(std::move(message)) {}
  virtual ~Exception();
  Exception(const Exception&) = default;
  Exception& operator=(const Exception&) = default;

  const std::string& Message() const { return message_; }
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};

// A text that is no number.
class EConvertError : public Exception {
 public:
  using Exception::Exception;
  ~EConvertError() override;
};

// Conditions signalled by the floating-point unit.
class EExternal : public Exception {
 public:
  using Exception::Exception;
  ~EExternal() override;
};

class EMathError : public EExternal {
 public:
  using EExternal::EExternal;
  ~EMathError() override;
};

class EZeroDivide : public EMathError {
 public:
  EZeroDivide() : EMathError("Floating point division by zero") {}
  ~EZeroDivide() override;
};

class EInvalidOp : public EMathError {
 public:
  EInvalidOp() : EMathError("Invalid floating point operation") {}
  ~EInvalidOp() override;
};

class EOverflow : public EMathError {
 public:
  EOverflow() : EMathError("Floating point overflow") {}
  ~EOverflow() override;
};

}  // namespace korvane
