// A small compact JSON writer: it places the commas and escapes the strings.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class JsonWriter {
 public:
  JsonWriter& BeginObject();
  JsonWriter& EndObject();
  JsonWriter& BeginArray();
  JsonWriter& EndArray();
  JsonWriter& Key(const char* name);
  // Text that is UTF-8; bytes that are not are escaped as U+FFFD.
  JsonWriter& String(const std::string& utf8);
  JsonWriter& Number(double value);
  JsonWriter& Int(int64_t value);
  JsonWriter& Bool(bool value);
  // Puts what comes next (after its comma) on a new line: one record a line.
  JsonWriter& NewLine();

  const std::string& text() const { return out_; }

 private:
  void BeforeValue();
  void FlushNewLine();

  std::string out_;
  std::vector<bool> first_;  // per open container: no value written yet
  bool afterKey_ = false;
  bool newLine_ = false;
};
