# Environment for running the project's programs under Wine; sourced by the
# tools. WINEPREFIX must be set by the caller.
: "${WINEPREFIX:?WINEPREFIX is not set}"
export WINEPREFIX
# Wine's heap checks stay on: a double free or a write after free is reported
# on standard error even where it does not crash.
export WINEDEBUG=${WINEDEBUG:--all,err+heap,warn+heap}
export WINEDLLOVERRIDES="mscoree,mshtml="
export LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY all_proxy ALL_PROXY no_proxy NO_PROXY
