# Writes to OUTPUT, one a line, the matches that zsh's completion offers for a command line:
# an interactive zsh in a pseudo-terminal loads the completion functions of FOLDER and is
# given the line and a Tab; a wrapper of compadd writes every match the functions add.
#
# Usage: zsh -f zsh_complete.zsh LINE FOLDER OUTPUT
zmodload zsh/zpty
: >"$3"
zpty completion zsh -f -i
zpty -w completion "fpath=(${(q)2} \$fpath); autoload -U compinit; compinit -u -D"
zpty -w completion 'PROMPT="> "; setopt nobeep'
zpty -w completion "compadd() { builtin compadd -O __matches \"\$@\"; print -rl -- \$__matches >>${(q)3}; builtin compadd \"\$@\" }"
# Typed only once the line editor reads keys, not the terminal, which would take ^U itself.
zpty -w completion "print -r -- REA''DY"
zpty -r completion line '*READY*'
zpty -r completion line '*> '
zpty -w -n completion "$1"$'\t'
# The shell reads what follows only once the completion is done: a cleared line, then a
# command whose output differs from its echo.
zpty -w -n completion $'\C-u'
zpty -w completion "print -r -- DO''NE"
zpty -r completion line '*DONE*'
zpty -d completion
