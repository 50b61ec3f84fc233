#!/usr/bin/env python3
"""Validates expense and benefit submission bodies against the contract.

usage: expense_submission_validate.py CONTRACT.json [--as=DEFINITION] BODY.json...
A body is read as an EnhancedReportingSubmission unless --as names another
definition of the contract (a reply of the service) for the bodies after it.
Exit 0 when every body is valid; 1 with the errors otherwise; 2 when the
jsonschema module is missing.
"""
import json
import sys

try:
    import jsonschema
except ImportError:
    print("python3-jsonschema is not installed")
    sys.exit(2)


def main():
    contract = json.load(open(sys.argv[1], encoding="utf-8"))
    definitions = contract["definitions"]
    name = "EnhancedReportingSubmission"
    failed = False
    for path in sys.argv[2:]:
        if path.startswith("--as="):
            name = path[len("--as="):]
            continue
        schema = {"$ref": "#/definitions/" + name, "definitions": definitions}
        validator = jsonschema.Draft4Validator(schema, format_checker=jsonschema.FormatChecker())
        body = json.load(open(path, encoding="utf-8"))
        for error in validator.iter_errors(body):
            failed = True
            print(f"{path}: {list(error.absolute_path)}: {error.message}")
        # The contract does not forbid other keys; the service does.
        declared = set(definitions["ExpenseBenefit"]["properties"])
        for i, item in enumerate(body.get("expensesBenefits", [])):
            for key in set(item) - declared:
                failed = True
                print(f"{path}: expensesBenefits[{i}]: key {key!r} is not in the contract")
    sys.exit(1 if failed else 0)


main()
