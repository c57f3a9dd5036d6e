#pragma once

#include "base/base.h"

// Another program, run beside this one. Its standard input is a pipe that closes when this program ends, however that
// happens: a child that watches it never outlives a kill.
class ChildProcess {
 public:
  // Its standard error is this program's, or is added to the end of `errorFile`. Throws IoError.
  ChildProcess(const std::string& program, const List<std::string>& arguments, const std::string& errorFile = "");
  ~ChildProcess();  // closes that pipe and waits; a child that lingers is killed
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // The next line of its standard output; nothing when it ends or stays silent for that long.
  std::optional<std::string> ReadLine(double timeoutSeconds);
  // Writes the text and a line end to its standard input. False when it has stopped reading.
  bool WriteLine(std::string_view text);
  void Kill();                    // gives it no chance to clean up
  int Id() const { return id_; }  // the operating system's

 private:
  bool HasEnded();

  int id_ = -1;
  int input_ = -1;
  int output_ = -1;
};
