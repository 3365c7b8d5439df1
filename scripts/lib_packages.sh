# Installs the Debian packages named as arguments that are not installed yet (apt-get, through
# sudo when not root); does nothing, and nothing slow, when all are there. Sourced by the scripts.
install_missing() {
  local p missing=() sudo=""
  for p in "$@"; do
    if [[ $(dpkg-query -W -f='${Status}' "$p" 2>/dev/null) != *"install ok installed"* ]]; then
      missing+=("$p")
    fi
  done
  ((${#missing[@]})) || return 0
  echo "Installing: ${missing[*]}"
  if [[ $(id -u) -ne 0 ]]; then sudo="sudo"; fi
  # Another script (or a second build beside this one) may hold apt's lock: wait for it.
  $sudo apt-get -o DPkg::Lock::Timeout=900 update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=900 install -y --no-install-recommends "${missing[@]}"
}
