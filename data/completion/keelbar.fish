# fish completion for keelbar: the command words, then the names of the VPN configurations
# that `keelbar --list` prints, each completed as one word.

function __keelbar_first_word
    test (count (commandline -opc)) -eq 1
end

function __keelbar_wants_name
    set -l words (commandline -opc)
    test (count $words) -eq 2; and contains -- $words[2] --connect --disconnect --toggle
end

function __keelbar_names
    set -l program (commandline -opc)[1]
    timeout 5 $program --list 2>/dev/null | string replace -r '\t.*' ''
end

complete -c keelbar -f
complete -c keelbar -n __keelbar_first_word -l list -d 'List the VPN configurations'
complete -c keelbar -n __keelbar_first_word -l list-json -d 'List them for programs, in JSON'
complete -c keelbar -n __keelbar_first_word -l connect -d 'Switch a VPN on and wait for it'
complete -c keelbar -n __keelbar_first_word -l disconnect -d 'Switch a VPN off and wait for it'
complete -c keelbar -n __keelbar_first_word -l toggle -d 'Switch a VPN on if it is off, else off'
complete -c keelbar -n __keelbar_first_word -s h -l help -d 'Print the usage'
complete -c keelbar -n __keelbar_first_word -s V -l version -d 'Print the version'
complete -c keelbar -n __keelbar_wants_name -a '(__keelbar_names)' -d 'VPN configuration'
