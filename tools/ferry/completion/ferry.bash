# bash completion for ferry: commands, their options, and the files each one takes.
_ferry() {
    local cur prev words cword
    _init_completion 2>/dev/null || {
        cur=${COMP_WORDS[COMP_CWORD]}
        prev=${COMP_WORDS[COMP_CWORD-1]}
        words=("${COMP_WORDS[@]}")
        cword=$COMP_CWORD
    }
    local commands="run pack asm dis help version"
    if [[ $cword -eq 1 ]]; then
        COMPREPLY=($(compgen -W "$commands --help --version -V" -- "$cur"))
        return
    fi
    case ${words[1]} in
        run)
            # After the program file, the words are the program's own.
            COMPREPLY=($(compgen -f -- "$cur"))
            ;;
        pack)
            if [[ $prev == -o || $prev == --output ]]; then
                COMPREPLY=($(compgen -f -- "$cur"))
            elif [[ $cur == -* ]]; then
                COMPREPLY=($(compgen -W "-o --output --help" -- "$cur"))
            else
                COMPREPLY=($(compgen -f -X '!*.@(fry|exe)' -- "$cur") $(compgen -d -- "$cur"))
            fi
            ;;
        asm)
            if [[ $prev == -o || $prev == --output ]]; then
                COMPREPLY=($(compgen -f -- "$cur"))
            elif [[ $cur == -* ]]; then
                COMPREPLY=($(compgen -W "-o --output --help" -- "$cur"))
            else
                COMPREPLY=($(compgen -f -X '!*.lst' -- "$cur") $(compgen -d -- "$cur"))
            fi
            ;;
        dis)
            if [[ $prev == --at ]]; then
                COMPREPLY=()
            elif [[ $cur == -* ]]; then
                COMPREPLY=($(compgen -W "--no-positions --at --help" -- "$cur"))
            else
                COMPREPLY=($(compgen -f -- "$cur"))
            fi
            ;;
        help)
            [[ $cword -eq 2 ]] && COMPREPLY=($(compgen -W "$commands" -- "$cur"))
            ;;
    esac
}
complete -o filenames -F _ferry ferry
