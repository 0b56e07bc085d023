#!/usr/bin/env python3
"""Lists the terms a language lacks, or that English no longer has, against content/i18n/en.json,
and rewrites the language file in the English order when given translations.

    python3 tools/sync_terms.py de                  # what de.json lacks (with the English text)
    python3 tools/sync_terms.py de new_terms.json   # merge {"term": "text"} into de.json
"""
import json
import os
import sys

I18N = os.path.join(os.path.dirname(__file__), "..", "content", "i18n")


def load(code):
    with open(os.path.join(I18N, code + ".json"), encoding="utf-8") as f:
        return json.load(f)


def main():
    code = sys.argv[1]
    en, lang = load("en")["terms"], load(code)
    terms = lang["terms"]
    if len(sys.argv) > 2:
        with open(sys.argv[2], encoding="utf-8") as f:
            terms.update(json.load(f))
        lines = ["    %s: %s" % (json.dumps(k, ensure_ascii=False), json.dumps(terms[k], ensure_ascii=False))
                 for k in en if k in terms]
        with open(os.path.join(I18N, code + ".json"), "w", encoding="utf-8") as f:
            f.write('{\n  "name": %s,\n  "terms": {\n%s\n  }\n}\n' % (json.dumps(lang["name"], ensure_ascii=False),
                                                                    ",\n".join(lines)))
    missing = [k for k in en if k not in terms]
    extra = [k for k in terms if k not in en]
    for k in missing:
        print("missing %s: %s" % (json.dumps(k), json.dumps(en[k], ensure_ascii=False)))
    for k in extra:
        print("not in English: %s" % json.dumps(k))
    return 1 if missing or extra else 0


if __name__ == "__main__":
    sys.exit(main())
