# Builds of Qt that survive being stopped and can be held to a deadline. Sourced by
# scripts/windows.sh and scripts/web.sh; the caller holds the cache's lock.
#
#   if ! qtbuild_ready "$qt"; then            $qt: the prefix Qt is installed into
#     qtbuild_begin LABEL "Qt for …" "$qt" "$log"   sets QTBUILD_WORK=$qt.work; exits at once
#                                              when the deadline has passed
#     src=$(qtbuild_fetch_qtbase "$cache")   qtbase's source, unpacked once into $cache/src
#     svg=$(qtbuild_fetch_qtsvg "$cache")    qtsvg's source, likewise
#     qtbuild_step NAME SHARE COMMAND…        SHARE: the step's part of the whole, in percent
#     …
#     qtbuild_finish                           runs the steps, then seals the prefix
#   fi
# qtbuild_qtbase_qtsvg does the part from fetching to qtbuild_finish for the usual Qt.
#
# Steps are run by qtbuild_finish, in order, with their output in the log: set up what a
# command needs (environment, folders) before qtbuild_begin or inside the command itself.
# A step that ended well in an earlier run is not run again, and the build folder
# ($qt.work) stays until Qt is installed, so a build stopped by a deadline, a kill or a
# machine going down goes on from where it was. A prefix counts as ready only when it
# carries the list of files (with their sizes) written when its install ended and still
# matches it: a half-installed or damaged Qt is built again, never used.
#
# NIMBRA_QT_DEADLINE (seconds since the epoch) holds the build to a deadline: a step still
# running then is stopped, what it made is kept, one line says how far the build got, and
# the script exits with status 75 (QTBUILD_SKIPPED). Without it nothing is budgeted.

QTBUILD_SKIPPED=75
QTBUILD_LIB_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
QTBUILD_QT_VERSION=6.4.2
QTBUILD_QTSVG_SHA256=2d3c09923e2aafb55e460b7a8342a7059642e22d5e8f206314cb3c38629ff4a7

qtbuild_die() { echo "qtbuild: $*" >&2; exit 1; }

# --- Sources -------------------------------------------------------------------------------

# Adds deb-src twins of the machine's own Debian entries (those that name this release), so
# that `apt-get source` works; the entries are read from apt's configuration, never written in.
qtbuild_add_deb_src() {
  local list=/etc/apt/sources.list.d/nimbra-deb-src.sources body sudo=""
  [[ -e $list ]] && return 0
  [[ $(id -u) -ne 0 ]] && sudo=sudo
  body=$(/usr/bin/python3 - <<'PY'
import glob, re
codename = dict(l.rstrip().split("=", 1) for l in open("/etc/os-release") if "=" in l)
codename = codename.get("VERSION_CODENAME", "").strip('"')
out = []
for f in sorted(glob.glob("/etc/apt/sources.list.d/*.sources")):
    for stanza in re.split(r"\n\s*\n", open(f).read()):
        fields = dict(re.findall(r"^([A-Za-z-]+):[ \t]*(.*)$", stanza, re.M))
        if "deb" in fields.get("Types", "").split() and codename in fields.get("Suites", "").split():
            fields["Types"] = "deb-src"
            out.append("\n".join(f"{k}: {v}" for k, v in fields.items()))
for f in ["/etc/apt/sources.list"] + sorted(glob.glob("/etc/apt/sources.list.d/*.list")):
    try:
        lines = open(f).read().splitlines()
    except OSError:
        continue
    for line in lines:
        w = line.split("#", 1)[0].split()
        if w[:1] == ["deb"]:
            opts = w.pop(1) if len(w) > 1 and w[1].startswith("[") else ""
            if len(w) >= 4 and w[2] == codename:
                entry = f"Types: deb-src\nURIs: {w[1]}\nSuites: {w[2]}\nComponents: {' '.join(w[3:])}"
                m = re.search(r"signed-by=([^\] ]+)", opts)
                out.append(entry + (f"\nSigned-By: {m.group(1)}" if m else ""))
print("\n\n".join(out))
PY
)
  [[ -n $body ]] || qtbuild_die "no Debian apt entry for this release to derive a deb-src entry from"
  echo "qtbuild: adding deb-src entries ($list)" >&2
  printf '%s\n' "$body" | $sudo tee "$list" >/dev/null
  $sudo apt-get update >&2
}

# The source of one Debian Qt package, unpacked under $cache/src; "" when apt has none.
qtbuild_apt_source() {
  local src=$1/src package=$2 dir
  mkdir -p "$src"
  dir=$(find "$src" -maxdepth 1 -type d -name "$package-$QTBUILD_QT_VERSION*" | head -n1)
  if [[ -z $dir ]] && (cd "$src" && apt-get source --only-source "$package" >/dev/null 2>"$src/apt-source.log"); then
    dir=$(find "$src" -maxdepth 1 -type d -name "$package-$QTBUILD_QT_VERSION*" | head -n1)
  fi
  echo "$dir"
}

qtbuild_fetch_qtbase() {
  local dir
  dir=$(qtbuild_apt_source "$1" qt6-base)
  if [[ -z $dir ]]; then
    qtbuild_add_deb_src
    dir=$(qtbuild_apt_source "$1" qt6-base)
  fi
  [[ -n $dir ]] || { cat "$1/src/apt-source.log" >&2; qtbuild_die "apt-get source qt6-base did not give Qt $QTBUILD_QT_VERSION"; }
  echo "$dir"
}

# qtsvg from the tarball named by NIMBRA_QTSVG_TARBALL, else `apt-get source qt6-svg`, else
# the copy in ../shared/third_party after checking its SHA-256.
qtbuild_fetch_qtsvg() {
  local src=$1/src tarball="" dir
  if [[ -n ${NIMBRA_QTSVG_TARBALL:-} ]]; then
    [[ -f $NIMBRA_QTSVG_TARBALL ]] || qtbuild_die "NIMBRA_QTSVG_TARBALL=$NIMBRA_QTSVG_TARBALL is no file"
    tarball=$NIMBRA_QTSVG_TARBALL
  else
    dir=$(qtbuild_apt_source "$1" qt6-svg)
    if [[ -n $dir ]]; then echo "$dir"; return; fi
    [[ -f $src/qtsvg/.unpacked ]] && { echo "$src/qtsvg"; return; }
    tarball=$QTBUILD_LIB_DIR/../../shared/third_party/qtsvg-everywhere-src-$QTBUILD_QT_VERSION.tar.xz
    [[ -f $tarball ]] || qtbuild_die "no qtsvg source: apt-get source qt6-svg failed and $tarball is missing (or set NIMBRA_QTSVG_TARBALL)"
    [[ $(sha256sum "$tarball" | cut -d' ' -f1) == "$QTBUILD_QTSVG_SHA256" ]] || qtbuild_die "$tarball: SHA-256 mismatch"
  fi
  rm -rf "$src/qtsvg" && mkdir -p "$src/qtsvg"
  tar -xJf "$tarball" -C "$src/qtsvg" --strip-components=1 || qtbuild_die "cannot unpack $tarball"
  [[ -z ${NIMBRA_QTSVG_TARBALL:-} ]] && touch "$src/qtsvg/.unpacked"
  echo "$src/qtsvg"
}

# --- The cache -------------------------------------------------------------------------------

# Every file of an installed Qt with its size: what a finished install is checked against.
qtbuild_manifest() {
  (cd "$1" && find . -type f ! -name .complete ! -name .complete.tmp -printf '%P %s\n' | LC_ALL=C sort)
}

# Ready: installed to the end and unchanged since. A prefix sealed by an older script (an
# empty .complete) is trusted when Qt's own CMake package is there, and sealed now.
qtbuild_ready() {
  local qt=$1
  [[ -f $qt/.complete ]] || return 1
  if [[ ! -s $qt/.complete && -f $qt/lib/cmake/Qt6/Qt6Config.cmake ]]; then
    qtbuild_manifest "$qt" >"$qt/.complete.tmp" && mv "$qt/.complete.tmp" "$qt/.complete"
    return 0
  fi
  if [[ -s $qt/.complete ]] && cmp -s <(qtbuild_manifest "$qt") "$qt/.complete"; then
    return 0
  fi
  echo "qtbuild: $qt is damaged (files missing or changed since it was installed): building it again" >&2
  rm -rf "$qt"
  return 1
}

qtbuild_begin() {
  QTBUILD_LABEL=$1 QTBUILD_NAME=$2 QTBUILD_QT=$3 QTBUILD_LOG=$4
  QTBUILD_WORK=$QTBUILD_QT.work
  QTBUILD_STEPS=() QTBUILD_SHARES=() QTBUILD_COMMANDS=()
  mkdir -p "$(dirname "$QTBUILD_QT")"
  # No time left: say so before fetching sources or starting anything.
  if [[ -n ${NIMBRA_QT_DEADLINE:-} ]] && (($(date +%s) >= NIMBRA_QT_DEADLINE)); then
    qtbuild_skip "$(cat "$QTBUILD_WORK/.percent" 2>/dev/null || echo 0)"
  fi
}

qtbuild_step() {
  local name=$1 share=$2; shift 2
  QTBUILD_STEPS+=("$name") QTBUILD_SHARES+=("$share") QTBUILD_COMMANDS+=("$(printf '%q ' "$@")")
}

qtbuild_seconds_spent() { cat "$QTBUILD_WORK/.seconds" 2>/dev/null || echo 0; }

# How far the build is, in percent: the shares of the steps done, and of the running step
# the part Ninja last reported ("[412/961] …") in its log since the step began.
qtbuild_percent() {
  local upto=$1 offset=$2 i sum=0 fraction
  for ((i = 0; i < upto; i++)); do sum=$((sum + QTBUILD_SHARES[i])); done
  fraction=$(tail -c +"$((offset + 1))" "$QTBUILD_LOG" 2>/dev/null | grep -aoE '^\[[0-9]+/[0-9]+\]' | tail -n1 | tr -d '[]')
  if [[ -n $fraction && ${fraction#*/} -gt 0 ]]; then
    local made=${fraction%/*} total=${fraction#*/} edges=$QTBUILD_WORK/.edges-${QTBUILD_STEPS[upto]} first
    # A build that goes on counts only what is left: measure it against the first run's total.
    first=$(cat "$edges" 2>/dev/null || echo 0)
    if ((first > total)); then made=$((first - total + made)) total=$first; else echo "$total" >"$edges"; fi
    sum=$((sum + QTBUILD_SHARES[upto] * made / total))
  fi
  echo "$sum"
}

qtbuild_skip() {
  local percent=$1 minutes=$(( ($(qtbuild_seconds_spent) + 30) / 60 ))
  [[ -d $QTBUILD_WORK ]] && echo "$percent" >"$QTBUILD_WORK/.percent"
  echo "$QTBUILD_LABEL: SKIPPED — $QTBUILD_NAME is not built yet on this machine (about $percent % after $minutes min); the next run continues it"
  exit "$QTBUILD_SKIPPED"
}

# Runs the steps not done yet, each until it ends or the deadline comes. Returns 0 when all
# are done, 1 when one failed; exits with QTBUILD_SKIPPED at the deadline.
qtbuild_run_steps() {
  local i status offset started left
  for i in "${!QTBUILD_STEPS[@]}"; do
    [[ -e $QTBUILD_WORK/.done/${QTBUILD_STEPS[i]} ]] && continue
    offset=$(stat -c %s "$QTBUILD_LOG" 2>/dev/null || echo 0)
    if [[ -n ${NIMBRA_QT_DEADLINE:-} ]]; then
      left=$((NIMBRA_QT_DEADLINE - $(date +%s)))
      ((left > 0)) || qtbuild_skip "$(qtbuild_percent "$i" "$offset")"
    fi
    echo "== ${QTBUILD_STEPS[i]} ($(date +%T))" >>"$QTBUILD_LOG"
    started=$SECONDS
    status=0
    if [[ -n ${NIMBRA_QT_DEADLINE:-} ]]; then
      # timeout stops the step's whole process group (Ninja and its compilers) at the deadline.
      eval "timeout --kill-after=30 $left ${QTBUILD_COMMANDS[i]}" >>"$QTBUILD_LOG" 2>&1 || status=$?
    else
      eval "${QTBUILD_COMMANDS[i]}" >>"$QTBUILD_LOG" 2>&1 || status=$?
    fi
    echo $(( $(qtbuild_seconds_spent) + SECONDS - started )) >"$QTBUILD_WORK/.seconds"
    if [[ -n ${NIMBRA_QT_DEADLINE:-} ]] && ((status == 124 || status == 137)); then
      echo "== stopped at the deadline ($(date +%T))" >>"$QTBUILD_LOG"
      qtbuild_skip "$(qtbuild_percent "$i" "$offset")"
    fi
    ((status == 0)) || { echo "== ${QTBUILD_STEPS[i]} failed with status $status" >>"$QTBUILD_LOG"; return 1; }
    touch "$QTBUILD_WORK/.done/${QTBUILD_STEPS[i]}"
  done
}

qtbuild_fresh() {
  rm -rf "$QTBUILD_WORK" "$QTBUILD_QT"
  mkdir -p "$QTBUILD_WORK/.done"
  : >"$QTBUILD_LOG"
}

qtbuild_finish() {
  local resumed=0
  if [[ -d $QTBUILD_WORK/.done ]]; then
    resumed=1
    echo "== $QTBUILD_NAME: going on with the build in $QTBUILD_WORK ($(ls "$QTBUILD_WORK/.done" | wc -l) of ${#QTBUILD_STEPS[@]} steps done)"
  else
    # No build under way: whatever lies at the prefix is a left-over, never a base.
    qtbuild_fresh
    echo "== $QTBUILD_NAME: building into $QTBUILD_QT (log: $QTBUILD_LOG)"
  fi
  if ! qtbuild_run_steps; then
    if ((resumed)); then
      # What an earlier run left may be what breaks the build: once more from the start.
      echo "== $QTBUILD_NAME: the build left by an earlier run cannot go on; starting it again" | tee -a "$QTBUILD_LOG"
      qtbuild_fresh
      qtbuild_run_steps || { tail -n 40 "$QTBUILD_LOG" >&2; qtbuild_die "building $QTBUILD_NAME failed (log: $QTBUILD_LOG)"; }
    else
      tail -n 40 "$QTBUILD_LOG" >&2
      qtbuild_die "building $QTBUILD_NAME failed (log: $QTBUILD_LOG)"
    fi
  fi
  qtbuild_manifest "$QTBUILD_QT" >"$QTBUILD_QT/.complete.tmp"
  mv "$QTBUILD_QT/.complete.tmp" "$QTBUILD_QT/.complete"
  echo "== $QTBUILD_NAME built in $(( $(qtbuild_seconds_spent) / 60 )) min $(( $(qtbuild_seconds_spent) % 60 )) s"
  rm -rf "$QTBUILD_WORK"
}

# qtbuild_patched_source FROM TO PATCH…: a copy of the source FROM in TO with the patches
# applied in order (patch -p1), each on top of the ones before it. The copy is made of hard
# links, and a file is copied for real before the first patch that changes it (never again: a
# later patch builds on what the earlier ones made), so the unpacked source other builds share
# is never changed.
qtbuild_patched_source() {
  local from=$1 to=$2 patch file; shift 2
  rm -rf "$to" && cp -al "$from" "$to" || return 1
  for patch; do
    for file in $(sed -n 's|^+++ [^/]*/\([^[:space:]]*\).*|\1|p' "$patch"); do
      if [[ $to/$file -ef $from/$file ]]; then
        cp --remove-destination "$from/$file" "$to/$file" || return 1
      fi
    done
    patch -d "$to" -p1 --forward --batch --no-backup-if-mismatch <"$patch" || return 1
  done
}

# qtbuild_qtbase_qtsvg CACHE TOOLCHAIN "SHARES" QT_OPTIONS…: after qtbuild_begin, builds
# qtbase with TOOLCHAIN and the options, then qtsvg on top of it, into the prefix, and seals
# it. SHARES: the percentages of configure, build and install, for qtbase then for qtsvg.
# QTBUILD_QTBASE_PATCHES (an array of patch files, optional) are applied to a copy of qtbase
# in the build folder first; the caller names them in the prefix's hash.
qtbuild_qtbase_qtsvg() {
  local cache=$1 toolchain=$2 shares qtbase qtsvg
  read -r -a shares <<<"$3"
  shift 3
  qtbase=$(qtbuild_fetch_qtbase "$cache")
  qtsvg=$(qtbuild_fetch_qtsvg "$cache")
  if [[ -n ${QTBUILD_QTBASE_PATCHES+x} && ${#QTBUILD_QTBASE_PATCHES[@]} -gt 0 ]]; then
    qtbuild_step patch-qtbase 0 qtbuild_patched_source "$qtbase" "$QTBUILD_WORK/qtbase-src" "${QTBUILD_QTBASE_PATCHES[@]}"
    qtbase=$QTBUILD_WORK/qtbase-src
  fi
  qtbuild_step configure-qtbase "${shares[0]}" cmake -S "$qtbase" -B "$QTBUILD_WORK/qtbase" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$QTBUILD_QT" "$@"
  qtbuild_step build-qtbase "${shares[1]}" cmake --build "$QTBUILD_WORK/qtbase" -j "$(nproc)"
  qtbuild_step install-qtbase "${shares[2]}" cmake --install "$QTBUILD_WORK/qtbase"
  qtbuild_step configure-qtsvg "${shares[3]}" cmake -S "$qtsvg" -B "$QTBUILD_WORK/qtsvg" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$QTBUILD_QT/lib/cmake/Qt6/qt.toolchain.cmake" \
    -DCMAKE_INSTALL_PREFIX="$QTBUILD_QT" -DCMAKE_BUILD_TYPE=Release
  qtbuild_step build-qtsvg "${shares[4]}" cmake --build "$QTBUILD_WORK/qtsvg" -j "$(nproc)"
  qtbuild_step install-qtsvg "${shares[5]}" cmake --install "$QTBUILD_WORK/qtsvg"
  qtbuild_finish
}

# --- Parts of the test suite that need a Qt of their own ----------------------------------

# qtbuild_part LABEL MINUTES BUILD… -- TEST…: runs BUILD (a script that builds its Qt through
# this file, then the program), with its Qt held to MINUTES before NIMBRA_QT_DEADLINE, the
# time the part itself needs once its Qt is there. When the Qt was not finished in time
# (status 75), the part is skipped and its line goes into QTBUILD_SUMMARY; otherwise TEST runs,
# without the deadline, which is the Qt build's alone. Returns non-zero when the build or the
# tests fail.
QTBUILD_SUMMARY=()
qtbuild_part() {
  local label=$1 reserve=$2 build=() status out deadline=${NIMBRA_QT_DEADLINE:-}; shift 2
  while (($#)) && [[ $1 != -- ]]; do build+=("$1"); shift; done
  shift
  [[ -n $deadline ]] && deadline=$((deadline - reserve * 60))
  out=$(mktemp)
  { set +e; NIMBRA_QT_DEADLINE=$deadline "${build[@]}"; echo $? >"$out.status"; } | tee "$out"
  status=$(cat "$out.status")
  if ((status == QTBUILD_SKIPPED)); then
    QTBUILD_SUMMARY+=("$(grep -a -m1 "^$label: SKIPPED" "$out" || echo "$label: SKIPPED")")
  fi
  rm -f "$out" "$out.status"
  ((status == QTBUILD_SKIPPED)) && return 0
  ((status == 0)) || { echo "$label: the build failed (status $status)" >&2; return 1; }
  (unset NIMBRA_QT_DEADLINE; "$@") || { echo "$label: the tests failed" >&2; return 1; }
  QTBUILD_SUMMARY+=("$label: ran in full")
}
