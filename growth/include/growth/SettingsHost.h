// ISettingsHost: what the settings pages, the password dialog and the data
// folder move use of the running program: the person it works for, its
// account store, and writing the person's data folder into the person's
// account row. The program hands in the way to its own at start
// (SetSettingsHostProc); without it, or while the program has none, the
// pages see nobody signed in and no store.
#pragma once

#include "kernel/WinTypes.h"

class CPerson;
class CBasicInfoStore;

class ISettingsHost {
 public:
  // The person the program works for (null: nobody).
  virtual CPerson* GetPerson() = 0;
  // The account store (null before the program has one).
  virtual CBasicInfoStore* GetUserStore() = 0;
  // Writes the person's data folder into the person's account row; TRUE
  // when the store took it, FALSE without a person or store or when it
  // failed.
  virtual BOOL SaveUserPath() = 0;

 protected:
  ~ISettingsHost() = default;
};

// The running program's host (null when there is none).
typedef ISettingsHost* (*SettingsHostProc)();
void SetSettingsHostProc(SettingsHostProc proc);
ISettingsHost* GetSettingsHost();
