# SPDX-License-Identifier: Apache-2.0
"""Shared fixtures: the programs the results are compared with, and pages."""

import os
import pathlib

import pytest

REPO = pathlib.Path(__file__).resolve().parents[2]
SAMPLES = sorted((REPO / "samples").glob("*.pbm"))


def program(variable):
    """A program named by the environment (ctest sets these), or None."""
    path = os.environ.get(variable)
    return path if path and os.access(path, os.X_OK) else None


@pytest.fixture(scope="session")
def pbm_remover():
    path = program("OSTREL_REMOVE_BOXES_PBM")
    if path is None:
        pytest.skip("OSTREL_REMOVE_BOXES_PBM does not name the remove_boxes_pbm example program")
    return path


@pytest.fixture(scope="session")
def cli_tool():
    path = program("OSTREL_CLI")
    if path is None:
        pytest.skip("OSTREL_CLI does not name the ostrel command-line tool")
    return path
