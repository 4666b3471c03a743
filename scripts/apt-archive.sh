# Sourced by the scripts that fetch from the Debian archive (bash).
#
# apt_archive: prints the first archive that apt reads this release's own
# suite from; nothing when apt's sources name none.
# apt_source_lines: prints one-line deb-src entries for every binary suite
# that apt reads (the release, its updates and its security archive), so
# that a private apt set-up finds the same source versions as the installed
# binaries. Nothing of the system's set-up is changed.
# Both read apt's sources in the one-line (.list) and the deb822 (.sources)
# format.

apt_archive() { apt_sources_read first | head -n 1; }
apt_source_lines() { apt_sources_read sources | sort -u; }

# apt_sources_read first|sources
apt_sources_read() {
  local codename
  codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
  local files=()
  [ -f /etc/apt/sources.list ] && files+=(/etc/apt/sources.list)
  for f in /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && files+=("$f")
  done
  [ ${#files[@]} -gt 0 ] || return 0
  awk -v mode="$1" -v codename="$codename" '
    # One binary entry: its archives, suites, components and key.
    function entry(uris, suites, components, signed,   n, u, m, s, i, j, opts) {
      n = split(uris, u, " "); m = split(suites, s, " ")
      for (i = 1; i <= n; i++) for (j = 1; j <= m; j++) {
        if (mode == "first") {
          if (s[j] == codename) print u[i]
        } else {
          opts = signed != "" ? "[signed-by=" signed "] " : ""
          print "deb-src " opts u[i] " " s[j] " " components
        }
      }
    }
    function flush() {
      if (types ~ /(^| )deb( |$)/ && enabled != "no" && uris != "" && suites != "")
        entry(uris, suites, components, signed)
      types = ""; uris = ""; suites = ""; enabled = ""; components = ""; signed = ""
    }
    FNR == 1 { flush() }
    FILENAME ~ /\.sources$/ {
      if ($0 ~ /^[ \t]*$/) { flush(); next }
      if ($0 ~ /^#/) next
      key = tolower($1); sub(/^[^:]*:[ \t]*/, "")
      if (key == "types:") types = $0
      else if (key == "uris:") uris = $0
      else if (key == "suites:") suites = $0
      else if (key == "components:") components = $0
      else if (key == "signed-by:") signed = $0
      else if (key == "enabled:") enabled = tolower($0)
      next
    }
    $1 == "deb" {
      i = 2; signed = ""
      if ($i ~ /^\[/) {
        for (; i <= NF; i++) {
          if ($i ~ /signed-by=/) { signed = $i; sub(/.*signed-by=/, "", signed); sub(/\]$/, "", signed) }
          if ($i ~ /\]$/) break
        }
        i++
      }
      components = ""
      for (j = i + 2; j <= NF; j++) components = components (components == "" ? "" : " ") $j
      entry($i, $(i + 1), components, signed)
      signed = ""
    }
    END { flush() }
  ' "${files[@]}"
}
