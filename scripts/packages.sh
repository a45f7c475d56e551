# The Debian packages that the project needs. Sourced by the other scripts.

build_packages=(g++ cmake ninja-build libboost-dev libboost-program-options-dev libyaml-cpp-dev graphviz)
test_packages=(libgtest-dev libgmock-dev ghdl ghdl-llvm gtkwave tcl chromium python3 xfsprogs exfatprogs exfat-fuse)

# install_missing PACKAGE...
install_missing() {
    local package missing=() as_root=()
    for package in "$@"; do
        [[ $(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null) == installed ]] || missing+=("$package")
    done
    ((${#missing[@]})) || return 0

    ((EUID == 0)) || as_root=(sudo)
    echo "Installing ${missing[*]}" >&2
    "${as_root[@]}" apt-get update -qq >&2
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
}

install_build_tools() {
    install_missing "${build_packages[@]}"
    # Node.js often comes from elsewhere than Debian.
    command -v npm >/dev/null || install_missing npm
}
