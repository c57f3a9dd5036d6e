# Shared by ./run and ./test. Sourced with $root set to the checkout.

install_missing_packages() {
  local installed line package option missing=()
  if ! command -v dpkg-query >/dev/null; then
    echo "This is not Debian: install the equivalents of packages.txt yourself." >&2
    return
  fi
  installed=$(dpkg-query --show --showformat '${db:Status-Status} ${Package}\n' | sed -n 's/^installed //p')
  while IFS= read -r line; do
    read -r package option <<<"${line%%#*}"
    [[ -z $package || $'\n'$installed$'\n' == *$'\n'$package$'\n'* ]] && continue
    [[ $option == command=* ]] && command -v "${option#command=}" >/dev/null && continue
    ((${#missing[@]})) || echo "Installing what Vorendal needs:"
    printf '  %-24s%s\n' "$package" "${line#*#}"
    missing+=("$package")
  done <"$root/packages.txt"
  ((${#missing[@]})) || return 0

  local as_root=()
  ((EUID == 0)) || as_root=(sudo)
  "${as_root[@]}" apt-get update -q
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -qy --no-install-recommends "${missing[@]}"
}

# build PRESET [TARGET...]
build() {
  local preset=$1
  shift
  install_missing_packages
  [[ -f $root/build/$preset/build.ninja ]] || cmake -S "$root" --preset "$preset" --log-level=WARNING
  ln -sfn "build/$preset/compile_commands.json" "$root/compile_commands.json"
  ninja -C "$root/build/$preset" "$@"
}
