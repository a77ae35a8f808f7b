#pragma once

// Seeded random sequences of saves, run through the vxminfo program only: textured models saved
// by two users (two user data folders) into two folders under shared target names, re-saves of
// saved model files beside themselves, saves killed at a rename or held up there while a second
// save or a user's edit of a picture runs, and user edits of files beside the models. After
// every step each model file in the folders must open with exactly the pictures it was saved
// with (a numbered backup with those of the file it kept), and every file of the user's keeps
// its bytes. Every save runs with the rename library, whose report tells that it was loaded and
// that a kill or hold the sequence asked for happened; a sequence whose saves go without it, or
// in which no save was killed or held, fails.
//
// The pictures a model file shows are read by saving it again into an empty folder (as an OBJ
// file) and telling the pictures written there apart by their pixels, so nothing depends on how
// the program keeps its record of the files it wrote.

#include <cstdint>
#include <string>

struct TSaveSequenceOptions {
  uint32_t Seed = 1;
  int Steps = 20;
  // An empty folder the run works in.
  std::string WorkFolder;
  std::string VxmInfo;
  // The library preloaded into every save to report its renames and to kill or hold it at one
  // (tests/app/rename_shim.c).
  std::string RenameShim;
  // Also pictures named with blanks, brackets and quotes, a sub-folder in each folder whose
  // pictures model files of the folder above name, model files the user writes by hand naming
  // pictures the saves wrote (from then on those pictures are the user's), and the user changing
  // a picture's permissions between saves. Off, a seed makes the very sequence it made before.
  bool UserNames = false;
  // Also edits that write a picture over in place with bytes of the same size and put its
  // modification time back (as programs that keep a file's times do), mostly while a save is
  // held at a rename, so that only the picture's change time tells. Off, a seed makes the very
  // sequence it made before.
  bool TimesKept = false;
  // With UserNames: also hard links the user keeps of saved model files (as link-based backups
  // make: another name of the old model file), and hand-made model files whose material file
  // lies in a sub-folder ("mtllib mats/hand1.mtl"). Off, a seed makes the sequence it made
  // before.
  bool Namers = false;
  // Also re-saves of a saved OBJ file by the user who saved it last, with another model, so that
  // the save replaces pictures of its own: mostly held right before it exchanges one of them
  // while the user writes that very picture over in place (with TimesKept, mostly with the same
  // size and its time put back), and often killed right after an exchange. After a killed save,
  // a user's bytes may come back only under a free name beside the file they were in, at the
  // latest with the next complete save into that folder. With Namers, the hard links are mostly
  // of such OBJ files, saved again next. Off, a seed makes the sequence it made before.
  bool Exchanges = false;
};

struct TSaveSequenceResult {
  bool Ok = true;
  int StepsRun = 0;
  // The saves planned to be killed or held at a rename, and those that were.
  int KillsPlanned = 0, Kills = 0, HoldsPlanned = 0, Holds = 0;
  // On failure: the seed, what went wrong, the steps up to it and the folders' files.
  std::string Report;
};

TSaveSequenceResult RunSaveSequence(const TSaveSequenceOptions& Options);
