# Bash completion for orbisfold. The options and their values are read from
# the command's own help text, so completion knows what the installed
# program knows.

_orbisfold_help() {
  # $1: the program as typed, $2: the subcommand (empty for the top level)
  local program=$1
  program=${program/#\~/$HOME}
  if [ -n "$2" ]; then
    COLUMNS=1000 "$program" "$2" --help 2>/dev/null
  else
    COLUMNS=1000 "$program" --help 2>/dev/null
  fi
}

# The commands, from the "Subcommands:" part of the command's help.
_orbisfold_commands() {
  _orbisfold_help "$1" "" | awk '/^Subcommands:/ { on = 1; next } on && /^$/ { exit } on && /^  [a-z]/ { print $1 }'
}

_orbisfold() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  local prev=""
  [ "$COMP_CWORD" -gt 0 ] && prev=${COMP_WORDS[COMP_CWORD-1]}
  local program=${COMP_WORDS[0]}
  local commands subcommand="" word
  commands=$(_orbisfold_commands "$program")
  for word in "${COMP_WORDS[@]:1:COMP_CWORD-1}"; do
    if [ "$word" = help ] || printf '%s\n' "$commands" | grep -qx -- "$word"; then
      subcommand=$word
      break
    fi
  done

  if [ -z "$subcommand" ]; then
    if [[ $cur == -* ]]; then
      COMPREPLY=($(compgen -W "--help --version" -- "$cur"))
    else
      COMPREPLY=($(compgen -W "$(printf '%s\n' $commands help | sort)" -- "$cur"))
    fi
    return 0
  fi
  # help takes a command's name.
  if [ "$subcommand" = help ]; then
    COMPREPLY=($(compgen -W "$(printf '%s\n' $commands | sort)" -- "$cur"))
    return 0
  fi
  local help
  help=$(_orbisfold_help "$program" "$subcommand")

  # The value of an option: a choice list written {a,b,c} after it in the
  # help, nothing for numbers and sizes, a file name otherwise.
  if [[ $prev == -* ]]; then
    local line
    line=$(printf '%s\n' "$help" | grep -E -- "(^|[ ,])${prev}( |,|$)" | head -n 1)
    if [[ ! $line =~ \{false\} ]] && [[ $line =~ \{([a-z0-9,]+)\} ]]; then
      COMPREPLY=($(compgen -W "${BASH_REMATCH[1]//,/ }" -- "$cur"))
      return 0
    fi
    if [[ $line =~ ${prev}[^\ ]*\ (INT|UINT|FLOAT|SIZE) ]]; then
      COMPREPLY=()
      return 0
    fi
    if [[ $line =~ ${prev}[^\ ]*\ (TEXT|FILE|PATH) ]]; then
      COMPREPLY=($(compgen -f -- "$cur"))
      return 0
    fi
  fi
  if [[ $cur == -* ]]; then
    local options
    options=$(printf '%s\n' "$help" | grep -oE -- '(^|[ ,!])--?[a-zA-Z][a-zA-Z-]*' | tr -d ' ,!' | sort -u)
    COMPREPLY=($(compgen -W "$options" -- "$cur"))
    return 0
  fi
  COMPREPLY=($(compgen -f -- "$cur"))
  return 0
}

complete -o filenames -F _orbisfold orbisfold
