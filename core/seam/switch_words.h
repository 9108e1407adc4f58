// The switch words of the command tail, written once: the driver decides by
// them, and a platform that turns a tail's "/" into "\" (the host, where "/"
// separates a path) reads them here to leave each one as typed, so that a
// new switch reaches the driver on every build.
//
// Freestanding.
#pragma once

// Asks for every match, offered one by one. It stands anywhere in the tail
// and ends it, so any word it begins asks the same, as its full spelling
// does.
constexpr const char* kAllMatchesSwitch = "/A";
constexpr const char* kAllMatchesWord = "/ALL";

// Each asks for the help screen when it is the whole tail.
constexpr const char* kHelpWords[] = {"?", "/?", "/HELP", "/H"};
