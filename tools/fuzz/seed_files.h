#pragma once

// Seed files of the fuzz corpora, numbered across all folders one tool writes: seed0.<ext>,
// seed1.<ext>, ...; each folder is made when missing, each file written safely.

#include <QDir>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/binary_stream.h"

class TSeedFiles {
 public:
  void Save(const char* Folder, const std::vector<uint8_t>& Bytes, const char* Ext) {
    QDir().mkpath(QString::fromLocal8Bit(Folder));
    SaveBytesSafely(std::string(Folder) + "/seed" + std::to_string(FCount++) + Ext, Bytes.data(),
                    static_cast<int64_t>(Bytes.size()));
  }

 private:
  int FCount = 0;
};
