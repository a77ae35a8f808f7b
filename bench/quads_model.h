#pragma once

// A textured model for the benchmarks: Folder/m.obj of one quad per material and m.mtl, where
// material k shows the picture t<k>.png that Picture(k) gives; with Files given, material k
// shows t<k % Files>.png (Files 1: every material names one picture file).

#include <QImage>
#include <filesystem>
#include <fstream>
#include <string>

template <class F>
void WriteQuadsModel(const std::string& Folder, int Pictures, F&& Picture, int Files = 0) {
  if (Files <= 0 || Files > Pictures) Files = Pictures;
  std::filesystem::create_directories(Folder);
  std::ofstream Obj(Folder + "/m.obj");
  std::ofstream Mtl(Folder + "/m.mtl");
  Obj << "mtllib m.mtl\nvt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n";
  for (int k = 0; k < Pictures; ++k)
    Obj << "v " << 2 * k << " 0 0\nv " << 2 * k + 1 << " 0 0\nv " << 2 * k + 1 << " 1 0\nv "
        << 2 * k << " 1 0\n";
  for (int k = 0; k < Pictures; ++k) {
    const int b = 4 * k;
    Obj << "g g" << k << "\nusemtl mat" << k << "\nf " << b + 1 << "/1 " << b + 2 << "/2 " << b + 3
        << "/3 " << b + 4 << "/4\n";
    Mtl << "newmtl mat" << k << "\nmap_Kd t" << k % Files << ".png\n";
    if (k >= Files) continue;
    const QImage Image = Picture(k);
    Image.save(QString::fromStdString(Folder + "/t" + std::to_string(k) + ".png"));
  }
}
