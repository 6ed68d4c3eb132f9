#pragma once
// The user's locale (LANGUAGE, LC_ALL, LC_*, LANG) set for the process only when a text in
// the user's language is first needed: setting it reads the locale's files, which a run whose
// output is untranslated (a listing, the version) does without.

namespace keelbar {

// Whether the program has set the process's locale before its first text (the tray, at its
// start), or a translator sets it at its first text (a command).
enum class LocaleSetting { setByProgram, setAtFirstText };

// Sets the process's locale from the environment the first time it is called in this image;
// later calls do nothing. Safe from any thread, but setting a locale while other threads use
// it is not: a program that starts threads calls this before them.
void useUserLocale();

}  // namespace keelbar
