#pragma once

// Registers the layout components of the win-a-phone screen, its reward dialog and the picture book.
void RegisterWinPhoneComponents();
