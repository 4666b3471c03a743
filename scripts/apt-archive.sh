# Sourced by the scripts that fetch from the Debian archive (bash).
#
# apt_archive: prints the first archive that apt reads this release's own
# suite from, in the one-line (.list) or the deb822 (.sources) format; prints
# nothing when apt's sources name none.
apt_archive() {
  local codename
  codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
  local files=()
  [ -f /etc/apt/sources.list ] && files+=(/etc/apt/sources.list)
  for f in /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && files+=("$f")
  done
  [ ${#files[@]} -gt 0 ] || return 0
  awk -v codename="$codename" '
    function flush() {
      if (types ~ /(^| )deb( |$)/ && (" " suites " ") ~ (" " codename " ") && enabled != "no" &&
          uris != "" && found == "") {
        split(uris, u, " "); found = u[1]
      }
      types = ""; uris = ""; suites = ""; enabled = ""
    }
    FNR == 1 { flush() }
    FILENAME ~ /\.sources$/ {
      if ($0 ~ /^[ \t]*$/) { flush(); next }
      if ($0 ~ /^#/) next
      key = tolower($1); sub(/^[^:]*:[ \t]*/, "")
      if (key == "types:") types = $0
      else if (key == "uris:") uris = $0
      else if (key == "suites:") suites = $0
      else if (key == "enabled:") enabled = tolower($0)
      next
    }
    $1 == "deb" && found == "" {
      i = 2
      if ($i ~ /^\[/) { while ($i !~ /\]$/) i++; i++ }
      if ($(i + 1) == codename) found = $i
    }
    END { flush(); if (found != "") print found }
  ' "${files[@]}"
}

# apt_source_lines: prints one-line deb-src entries for every binary suite
# that apt reads (the release, its updates and its security archive), so that
# a private apt set-up finds the same source versions as the installed
# binaries. Nothing of the system's set-up is changed.
apt_source_lines() {
  local files=()
  [ -f /etc/apt/sources.list ] && files+=(/etc/apt/sources.list)
  for f in /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && files+=("$f")
  done
  [ ${#files[@]} -gt 0 ] || return 0
  awk '
    function flush(   n, u, s, i, j) {
      if (types ~ /(^| )deb( |$)/ && enabled != "no" && uris != "" && suites != "") {
        n = split(uris, u, " "); split(suites, s, " ")
        for (i = 1; i <= n; i++) for (j in s) {
          opts = signed != "" ? "[signed-by=" signed "] " : ""
          print "deb-src " opts u[i] " " s[j] " " components
        }
      }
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
    $1 == "deb" { $1 = "deb-src"; print }
    END { flush() }
  ' "${files[@]}" | sort -u
}
