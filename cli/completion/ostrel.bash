# SPDX-License-Identifier: Apache-2.0
# bash completion for the ostrel command-line tool.
_ostrel() {
  local cur prev command i
  cur=${COMP_WORDS[COMP_CWORD]}
  prev=${COMP_WORDS[COMP_CWORD - 1]}
  command=
  for ((i = 1; i < COMP_CWORD; i++)); do
    case ${COMP_WORDS[i]} in
      remove | detect | cells)
        command=${COMP_WORDS[i]}
        break
        ;;
    esac
  done
  if [[ -z $command ]]; then
    COMPREPLY=($(compgen -W "remove detect cells --help --version" -- "$cur"))
    return
  fi
  case $prev in
    -d | --output-dir | --overlay | --cells)
      COMPREPLY=($(compgen -d -- "$cur"))
      return
      ;;
    -o | --output | --report | --files-from)
      COMPREPLY=($(compgen -f -- "$cur"))
      return
      ;;
    --format)
      COMPREPLY=($(compgen -W "tiff-g4 png pbm bmp pdf" -- "$cur"))
      return
      ;;
    --binarize)
      COMPREPLY=($(compgen -W "nearest otsu sauvola" -- "$cur"))
      return
      ;;
    --mode)
      COMPREPLY=($(compgen -W "enhanced classic" -- "$cur"))
      return
      ;;
    --report-format)
      COMPREPLY=($(compgen -W "json jsonl" -- "$cur"))
      return
      ;;
    -j | --jobs | --pages | --suffix | --dpi | --cell-size)
      COMPREPLY=()
      return
      ;;
  esac
  local common="--files-from -0 --null --binarize --pages -j --jobs --mode -q --quiet -v
    --verbose --accept-partial --dpi --report-lines --report-format -h --help"
  local remove="-o --output -d --output-dir --in-place --format -f --force --suffix
    --skip-existing --dry-run --overlay --report --cells --cell-size"
  if [[ $cur == -* ]]; then
    if [[ $command == remove ]]; then
      COMPREPLY=($(compgen -W "$common $remove" -- "$cur"))
    else
      COMPREPLY=($(compgen -W "$common" -- "$cur"))
    fi
    return
  fi
  COMPREPLY=($(compgen -f -- "$cur"))
}
complete -o filenames -F _ostrel ostrel
