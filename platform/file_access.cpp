#include "platform/file_access.h"

namespace platform {

FirstByte read_first_byte(const char* name, unsigned char& byte) {
  std::FILE* file = std::fopen(name, "rb");
  if (file == nullptr) return FirstByte::Unreadable;
  const int c = std::fgetc(file);
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (c == EOF) return failed ? FirstByte::Unreadable : FirstByte::Empty;
  byte = static_cast<unsigned char>(c);
  return FirstByte::Value;
}

bool write_single_byte(const char* name, unsigned char byte) {
  std::FILE* file = std::fopen(name, "wb");
  if (file == nullptr) return false;
  const bool written = std::fputc(byte, file) != EOF;
  const bool closed = std::fclose(file) == 0;
  return written && closed;
}

std::FILE* create_for_writing(const char* name) { return std::fopen(name, "wb"); }

std::FILE* open_for_reading(const char* name) { return std::fopen(name, "rb"); }

std::size_t read_bytes(std::FILE* file, unsigned char* buffer, std::size_t capacity, bool& failed) {
  const std::size_t count = std::fread(buffer, 1, capacity, file);
  failed = std::ferror(file) != 0;
  return count;
}

bool write_bytes(std::FILE* file, const char* data, std::size_t size) {
  return std::fwrite(data, 1, size, file) == size;
}

bool close_file(std::FILE* file) { return std::fclose(file) == 0; }

}  // namespace platform
