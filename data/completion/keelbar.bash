# bash completion for keelbar: the command words, then the names of the VPN configurations
# that `keelbar --list` prints, each completed as one word.

# The names that start with $1, with the same case if any does, else ignoring case.
_keelbar_names() {
    local prefix=$1 program=$2 line name
    local -a exact=() folded=()
    while IFS= read -r line; do
        name=${line%%$'\t'*}
        [[ -n $name ]] || continue
        if [[ $name == "$prefix"* ]]; then
            exact+=("$name")
        elif [[ ${name,,} == "${prefix,,}"* ]]; then
            folded+=("$name")
        fi
    done < <(timeout 5 "$program" --list 2>/dev/null)
    if ((${#exact[@]})); then
        printf '%s\n' "${exact[@]}"
    else
        printf '%s\n' "${folded[@]}"
    fi
}

_keelbar() {
    local cur=${COMP_WORDS[COMP_CWORD]}
    COMPREPLY=()
    if ((COMP_CWORD == 1)); then
        mapfile -t COMPREPLY < <(compgen -W '--list --list-json --connect --disconnect --toggle --help --version' -- "$cur")
        return 0
    fi
    # One name word is completed; later words may still narrow it by hand.
    ((COMP_CWORD == 2)) || return 0
    case ${COMP_WORDS[1]} in
        --connect | --disconnect | --toggle) ;;
        *) return 0 ;;
    esac

    # The word as typed may open a quote or escape characters; match on what it means.
    local quote= prefix=$cur
    case $cur in
        \"* | \'*)
            quote=${cur:0:1}
            prefix=${cur:1}
            ;;
        *) prefix=${cur//\\} ;;
    esac
    local name
    while IFS= read -r name; do
        [[ -n $name ]] || continue
        if [[ -n $quote ]]; then
            COMPREPLY+=("$quote$name$quote")
        else
            COMPREPLY+=("$(printf '%q' "$name")")
        fi
    done < <(_keelbar_names "$prefix" "$1")
    return 0
}

complete -F _keelbar keelbar
