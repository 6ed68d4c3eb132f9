#pragma once
// The user's locale (LANGUAGE, LC_ALL, LC_*, LANG) set for the process only when it is first
// needed: setting it reads the locale's files, which a run whose output is untranslated (a
// listing, the version) does without.

namespace keelbar {

// Whether the program has set the process's locale before its first text (the tray, at its
// start), or a translator sets the user's language at its first text (a command).
enum class LocaleSetting { setByProgram, setAtFirstText };

// Sets the locale's categories that a text in the user's language needs: the language of
// messages (gettext's and the C library's own) and the character set they are written in.
// Nothing else a command does reads the locale, and these two read fewer files than all; in a C
// locale (`staysInTheCLocale`), whose texts are English, neither is set.
void useUserLanguage();

// Sets every category of the locale: for a run that starts threads which may word texts (the
// tray, the NetworkManager back end), before they start.
void useUserLocale();

// Both act the first time only, in this image (a module has its own) and are safe from any
// thread; but setting a locale while other threads use it is not.

}  // namespace keelbar
