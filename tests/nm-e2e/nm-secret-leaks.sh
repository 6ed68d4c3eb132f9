# shellcheck shell=bash
# Sourced after nm-sandbox.sh by the scripts that give "$otp_name" its password and a wrong
# one: start_password_lab sets up the password server and profile (add_password_vpn), makes the
# wrong password, waits for NetworkManager to load the profile and starts watch_for_secrets,
# which watches every process's arguments and environment every 0.1 s; check_no_secrets_kept
# then checks that none showed either password, that no file of the sandbox, NetworkManager's
# private /run and /tmp among them, holds one, and that the server's check left nothing of what
# clients sent. $secrets holds both passwords.

start_password_lab() {
    add_password_vpn || { echo "FAIL: could not set up the password server and profile"; exit 1; }
    wrong_password=kb-$(openssl rand -hex 12)
    secrets=("$otp_password" "$wrong_password")
    otp_listed() { in_client nmcli -t -f UUID connection show | grep -qx "$otp_uuid"; }
    wait_for 10 otp_listed || { echo "FAIL: NetworkManager did not load $otp_name"; exit 1; }
    watch_for_secrets
}

# Matched in the shell, so that no program is given a password to look for, and read through a
# pipe, where a here-string could be a temporary file; a process that shows one goes to
# shown.log as its id and program. A marker in the environment of a short process shows that
# the watch sees what it looks for.
watch_for_secrets() {
    local marker=kb-marker-$$-$RANDOM
    : >"$T/shown.log"
    watch_processes "$marker" &
    pids+=($!)
    env KEELBAR_TEST_MARKER="$marker" sleep 1
}
# Whether $1 holds one of $secrets.
holds_secret() {
    local secret
    for secret in "${secrets[@]}"; do
        [[ $1 == *"$secret"* ]] && return 0
    done
    return 1
}
watch_processes() {
    local marker=$1 listing pid program
    while :; do
        listing=$(ps -A -ww e -o pid=,args= 2>/dev/null)
        [[ $listing == *"$marker"* ]] && echo marker >>"$T/shown.log"
        if holds_secret "$listing"; then
            while read -r pid program; do
                holds_secret "$program" && echo "$pid ${program%% *}" >>"$T/shown.log"
            done < <(printf '%s\n' "$listing")
        fi
        sleep 0.1
    done
}

check_no_secrets_kept() {
    local nm_root kept left
    if ! grep -qx marker "$T/shown.log"; then
        fail "the process watch never saw its marker: it saw nothing"
    elif grep -vqx marker "$T/shown.log"; then
        fail "a password was in a process listing: $(grep -vx marker "$T/shown.log" | head -n 3)"
    else
        pass "no password in any process's arguments or environment, every 0.1 s throughout"
    fi

    nm_root=/proc/$(client_process NetworkManager)/root
    [ -d "$nm_root/run/NetworkManager" ] ||
        fail "NetworkManager's private /run is not at $nm_root/run"
    kept=$(grep -rlsF -D skip -f <(printf '%s\n' "${secrets[@]}") "$T" "$nm_root/run" \
        "$nm_root/tmp")
    if [ -z "$kept" ]; then
        pass "no password in any file of the sandbox, its logs, or NetworkManager's /run and /tmp"
    else
        fail "a password is kept in: $(printf '%s\n' "$kept" | paste -sd ' ')"
    fi

    left=$(find "$otp_server_tmp" -mindepth 1)
    if [ -z "$left" ]; then
        pass "the server's check left nothing of what clients sent"
    else
        fail "the server's check left: $left"
    fi
}
