// Delivering what waits in the thread's queue while a modal window or a
// long step keeps the message loop from running.
#pragma once

// Dispatches every message that waits in the thread's queue (through
// AfxPreTranslateMessage, as the message loop would). A WM_QUIT is put back
// and ends the delivery, for the loop that ends the program.
void DispatchPendingMessages();
