#pragma once

// The model's texts (names, messages) are UTF-8 byte strings; Qt shows QStrings.

#include <QString>
#include <string>

inline QString FromModel(const std::string& S) {
  return QString::fromUtf8(S.data(), static_cast<qsizetype>(S.size()));
}

inline std::string ToModel(const QString& S) { return S.toUtf8().toStdString(); }
