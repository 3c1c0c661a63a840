# Sourced by the shell scripts of tools/ and tools/test-suites/, after they
# have changed to the top of the clone: --help, --version and wrong calls
# said the way the project's C++ tools say them.

# lens_version: the project's version as the top CMakeLists.txt sets it,
# with the git description when the sources are a git clone.
lens_version() {
  local version description=""
  version=$(sed -n 's/^project(lens_engine VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
  if [ -e .git ] && command -v git >/dev/null 2>&1; then
    description=$(git describe --tags --always --dirty 2>/dev/null || true)
  fi
  if [ -n "$description" ]; then
    echo "$version (git $description)"
  else
    echo "$version"
  fi
}

# script_help FILE: the comment block at the top of FILE, after its #! line,
# without the "# ".
script_help() {
  awk 'NR == 1 && /^#!/ { next } /^#/ { sub(/^# ?/, ""); print; next } { exit }' "$1"
}

# answer_help_or_version NAME USAGE FILE ARGUMENT...: when an ARGUMENT is
# --help (or -h), prints USAGE, an empty line and FILE's help; when it is
# --version, NAME and the version; then exits 0. Else returns.
answer_help_or_version() {
  local name=$1 usage=$2 file=$3 argument
  shift 3
  for argument in "$@"; do
    case "$argument" in
      --help | -h)
        printf '%s\n\n' "$usage"
        script_help "$file"
        exit 0
        ;;
      --version)
        echo "$name $(lens_version)"
        exit 0
        ;;
    esac
  done
}

# wrong_call NAME USAGE MESSAGE: "NAME: MESSAGE" on one line, then USAGE, on
# standard error; exits 2.
wrong_call() {
  printf '%s: %s\n%s\n' "$1" "$3" "$2" >&2
  exit 2
}
