# shellcheck shell=bash
# Fontconfig caches of the benchmark's own, built once: source it with the run's scratch folder.
# A program that finds a cache stale rescans its font folder, at ~0.35 s of CPU; on a shared
# machine the system's caches are rebuilt and cleared by others now and then.
bench_fonts() {  # folder
    mkdir -p "$1/fontconfig"
    cat >"$1/fonts.conf" <<CONF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <cachedir>$1/fontconfig</cachedir>
  <include>/etc/fonts/fonts.conf</include>
</fontconfig>
CONF
    export FONTCONFIG_FILE=$1/fonts.conf
    fc-cache -f >&2 || fc-cache -f >&2 || echo "fc-cache failed: runs may rescan fonts" >&2
}
