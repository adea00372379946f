// The main program's own resources (the notification WAVE 191 …), compiled
// into the program. The program registers them with the window layer once at
// start-up, before its first window; test programs of the toolkit do the same.
// The toolkit's windows use some of them (the message box's chime, the name
// lists' icon), so they are declared here; the table itself is made in
// resources/ (OvelleProgramRes).
#pragma once

namespace ovelle {

// Registers every resource of the table; calling it again does nothing.
void RegisterProgramResources();

}  // namespace ovelle
