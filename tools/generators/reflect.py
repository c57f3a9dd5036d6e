#!/usr/bin/env python3
"""Writes the reflection tables (base/reflection.h) for a set of headers.

Universal Ctags supplies only the names. The generated code names each member, so the compiler supplies the types
and any slip is a compile error. Templates, non-public members and lines tagged `// [no-reflect]` are left out.
"""
import argparse
import json
import re
import subprocess
import tempfile
from dataclasses import dataclass, field
from pathlib import Path

FIELD_TAGS = {"optional": "kOptionalField", "no-digest": "kNoDigestField", "shared": "kSharedField"}
MOST_PARAMETERS = 3
# Their objects own system resources, so nothing copies their non-public fields.
UNCOPIED_LAYERS = ("src/platform/", "src/server/")


@dataclass
class Type:
    name: str
    is_enum: bool
    members: list = field(default_factory=list)  # (name, tags) of fields or enumerators
    methods: dict = field(default_factory=dict)  # name -> [(parameter count, required count)]
    properties: list = field(default_factory=list)
    has_hidden_fields: bool = False


def read_tags(ctags, headers):
    command = [ctags, "--options=NONE", "--quiet", "--output-format=json", "--language-force=C++", "--sort=no",
               "--kinds-C++=csgempfn", "--fields=+aSne", "--fields-C++=+{properties}{template}", "-f", "-", *headers]
    with tempfile.TemporaryDirectory() as folder:
        # Ctags silently skips a declaration that opens with `::`, such as `::Job Job;`, so it reads copies without.
        for header in headers:
            copy = Path(folder, header)
            copy.parent.mkdir(parents=True, exist_ok=True)
            copy.write_text(re.sub(r"^( *)::", r"\1", Path(header).read_text(), flags=re.MULTILINE))
        output = subprocess.run(command, cwd=folder, check=True, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                text=True).stdout
    return [tag for tag in map(json.loads, output.splitlines()) if tag["_type"] == "tag"]


def comment_tags(lines, line_number):
    """The `[tags]` in the trailing comment of the declaration that starts on this line."""
    for line in lines[line_number - 1:]:
        code, _, comment = line.partition("//")
        if code.rstrip().endswith((";", "{", "}", ",")):
            return re.findall(r"\[([a-z-]+)\]", comment)
    return []


def count_parameters(signature):
    """How many parameters a signature has, and how many of them have no default."""
    text = signature[1:signature.rindex(")")]
    while (flatter := re.sub(r"<[^<>]*>|\([^()]*\)|\{[^{}]*\}", "", text)) != text:
        text = flatter
    parameters = [parameter for parameter in text.split(",") if parameter.strip() not in ("", "void")]
    return len(parameters), sum("=" not in parameter for parameter in parameters)


def collect(tags):
    types, namespaces, sources = {}, {""}, {}
    for tag in tags:
        name, kind, scope = tag["name"], tag["kind"], tag.get("scope", "")
        full_name = f"{scope}::{name}" if scope else name
        owner = types.get(scope)
        public = tag.get("access", "public") == "public"
        traits = tag.get("properties", "").split(",")
        if tag["path"] not in sources:
            sources[tag["path"]] = Path(tag["path"]).read_text().splitlines()
        marks = comment_tags(sources[tag["path"]], tag["line"])

        if name.startswith("__anon") or "template" in tag or "specialization" in traits:
            continue
        if kind == "namespace":
            namespaces.add(full_name)
        elif kind in ("struct", "class", "enum"):
            if public and (owner or scope in namespaces) and "no-reflect" not in marks:
                types[full_name] = Type(full_name, kind == "enum")
        elif owner is None or "static" in traits or "no-reflect" in marks:
            continue
        elif kind == "enumerator":
            owner.members.append((name, marks))
        elif kind == "member":
            if not public:
                owner.has_hidden_fields |= not tag["path"].startswith(UNCOPIED_LAYERS)
            elif not tag.get("typeref", "").endswith("&"):
                owner.members.append((name, marks))
        elif re.fullmatch(r"\w+", name) and name != scope.split("::")[-1] and "access" in tag:
            if public and "property" in marks:
                owner.properties.append(name)
            owner.methods.setdefault(name, []).append(count_parameters(tag["signature"]))
    return list(types.values())


def method_lines(name, overloads):
    """Each line is guarded, because only the compiler knows whether that form is public and unambiguous."""
    lines = []

    def add(call, guard=None):
        lines.append(f"    if constexpr (requires {{ {guard or call}; }}) {call};")

    if len(overloads) == 1 and overloads[0][0] <= MOST_PARAMETERS:
        add(f'AddMethod<T>(info, "{name}", &T::{name})')
    elif sum(count == 1 for count, _ in overloads) == 1:
        add(f'AddUnaryMethod<T>(info, "{name}", &T::{name})')
    if overloads != [(0, 0)] and any(required == 0 for _, required in overloads):
        add(f'AddPlainCall<T>(info, "{name}", +[](T& self) -> decltype(auto) {{ return self.{name}(); }})',
            guard=f"std::declval<T&>().{name}()")
    return lines


def class_source(index, entry):
    lines = ["template <class T>", f"void Describe{index}() {{"]
    fields = "{}"
    if entry.members:
        fields = "fields"
        lines.append("  static constexpr FieldInfo fields[] = {")
        for name, marks in entry.members:
            tags = " | ".join(FIELD_TAGS[mark] for mark in marks if mark in FIELD_TAGS) or "0"
            lines.append(f'      {{"{name}", &Described<decltype(T::{name})>::info, offsetof(T, {name}), {tags}}},')
        lines.append("  };")
    lines.append(f"  [[maybe_unused]] ClassInfo& info = AddClass<T>({fields});")
    if entry.has_hidden_fields:
        lines.append("  CarryHiddenFields<T>(info);")
    lines += [f'  AddProperty<T, &T::{name}>(info, "{name}");' for name in entry.properties]
    if entry.methods:
        lines.append("  if constexpr (CallableByName<T>) {")
        for name, overloads in entry.methods.items():
            lines += method_lines(name, overloads)
        lines.append("  }")
    return lines + ["}"]


def enum_source(index, entry):
    entries = [f'      {{"{name}", static_cast<int64_t>(T::{name})}},' for name, _ in entry.members]
    return ["template <class T>", f"void Describe{index}() {{", "  static constexpr EnumInfo::Entry entries[] = {",
            *entries, "  };", "  AddEnum(NameOf<T>(), entries);", "}"]


def generate(headers, types):
    types = [entry for entry in types if entry.members or not entry.is_enum]
    lines = ["// Generated by tools/generators/reflect.py.",
             '#pragma clang diagnostic ignored "-Winvalid-offsetof"',
             '#pragma clang diagnostic ignored "-Wdeprecated-copy"',
             '#pragma clang diagnostic ignored "-Wmismatched-tags"',
             '#include "base/reflection_builder.h"']
    lines += [f'#include "{header.split("/", 1)[1]}"' for header in headers]
    lines.append("namespace reflection {\nnamespace {")
    for index, entry in enumerate(types):
        lines += (enum_source if entry.is_enum else class_source)(index, entry)
    lines.append("[[maybe_unused]] const bool registered = [] {")
    lines += [f"  Describe{index}<{'enum' if entry.is_enum else 'struct'} ::{entry.name}>();"
              for index, entry in enumerate(types)]
    return "\n".join(lines + ["  return true;", "}();", "}  // namespace", "}  // namespace reflection", ""])


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--ctags", default="ctags-universal")
    parser.add_argument("--output", type=Path, required=True)
    parser.add_argument("headers", nargs="+", help="relative to the checkout")
    arguments = parser.parse_args()

    source = generate(arguments.headers, collect(read_tags(arguments.ctags, arguments.headers)))
    if not arguments.output.exists() or arguments.output.read_text() != source:
        arguments.output.parent.mkdir(parents=True, exist_ok=True)
        arguments.output.write_text(source)


if __name__ == "__main__":
    main()
