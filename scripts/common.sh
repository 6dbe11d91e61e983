# Sourced by the other scripts: stops at the first error, moves to the repository's root, and defines `need`.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

# Whether as_root can run a command: as root, or through sudo that asks nothing or has someone at a terminal to ask.
can_be_root() {
  ((EUID == 0)) || { command -v sudo >/dev/null && { [[ -t 0 ]] || sudo -n true 2>/dev/null; }; }
}

# as_root COMMAND...: runs it as root, or stops with a message that says what to run as root.
as_root() {
  if ((EUID == 0)); then
    "$@"
  elif can_be_root; then
    sudo "$@"
  else
    printf '%s\n' "$0 needs to run this as root, which it cannot do here: $*" >&2
    exit 1
  fi
}

# need PACKAGE...: installs those of the Debian packages that are missing, as root or through sudo. Where neither can
# (no sudo, or sudo that would ask for a password with no one at a terminal to give it), it names them and the command
# that installs them, and stops. Other systems are told what to install.
need() {
  if ! command -v apt-get >/dev/null; then
    echo "This needs your system's equivalents of the Debian packages: $*"
    return
  fi
  local package missing=()
  for package in "$@"; do
    [[ $(dpkg-query -W -f '${db:Status-Status}' "$package" 2>/dev/null) == installed* ]] || missing+=("$package")
  done
  ((${#missing[@]})) || return 0
  local install="apt-get update && apt-get install --no-install-recommends ${missing[*]}"
  [[ ${missing[*]} != *:i386* ]] || install="dpkg --add-architecture i386 && $install"
  # The command to show: where there is sudo, all of it through sudo, which typed before it would cover its first part.
  local shown=$install
  ((EUID == 0)) || ! command -v sudo >/dev/null || shown="sudo sh -c '$install'"
  if ! can_be_root; then
    printf '%s\n' "$0 needs these Debian packages, which are missing: ${missing[*]}" \
      "Install them as root, with this command, then run $0 again:" "  $shown" >&2
    exit 1
  fi
  echo "Installing the missing Debian packages, with what they need: ${missing[*]}"
  if ! as_root env DEBIAN_FRONTEND=noninteractive sh -c "$install --yes"; then
    printf '%s\n' "$0 could not install ${missing[*]}. As root, this command installs them:" "  $shown" >&2
    exit 1
  fi
}
