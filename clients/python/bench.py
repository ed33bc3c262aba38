"""GetLong through the Python client against struct.unpack_from over the same bytes, in one run.

    TRESK_LIBRARY_PATH=... XDG_DATA_HOME=... PYTHONPATH=clients/python python3 clients/python/bench.py

Registers the module found on TRESK_LIBRARY_PATH in the registry of XDG_DATA_HOME (point it at
a scratch folder). Cases: 100,000 calls of one element each, one call of 100,000 elements; each
case is repeated and the best time of each side is kept, the sides taking turns.
"""

import array
import os
import struct
import tempfile
import time

import zavrix

COUNT = 100_000
REPEATS = 5


def main():
    zavrix.register(zavrix.module_path())
    folder = tempfile.TemporaryDirectory()
    path = os.path.join(folder.name, "longs.bin")
    numbers = array.array("i", range(COUNT))
    z = zavrix.Dispatch("Zavrix")
    z.Initialize()
    z.Open(path, Create=True, Truncate=True)
    z.PutLong(numbers, COUNT, 0)
    z.Flush()
    with open(path, "rb") as file:
        data = file.read()

    get_long = z.GetLong
    unpack_one = struct.Struct("<i").unpack_from
    unpack_all = struct.Struct(f"<{COUNT}i").unpack_from

    def client_single():
        for offset in range(0, 4 * COUNT, 4):
            get_long(None, 1, offset)

    def struct_single():
        for offset in range(0, 4 * COUNT, 4):
            unpack_one(data, offset)

    def client_bulk():
        get_long(array.array("i", bytes(4 * COUNT)), COUNT, 0)

    def struct_bulk():
        unpack_all(data, 0)

    assert get_long(None, 1, 4 * 12345) == (1, unpack_one(data, 4 * 12345)[0])
    assert get_long(array.array("i", bytes(4 * COUNT)), COUNT, 0)[1].tolist() == list(
        unpack_all(data, 0))

    for name, client, anchor in (("single", client_single, struct_single),
                                 ("bulk", client_bulk, struct_bulk)):
        client_time, anchor_time = [], []
        for _ in range(REPEATS):
            client_time.append(_once(client))
            anchor_time.append(_once(anchor))
        client_best, anchor_best = min(client_time), min(anchor_time)
        print(f"{name:6}  client {client_best * 1e3:9.3f} ms   struct {anchor_best * 1e3:9.3f} ms"
              f"   client/struct {client_best / anchor_best:6.2f}")
    z.Close()


def _once(function):
    start = time.perf_counter()
    function()
    return time.perf_counter() - start


if __name__ == "__main__":
    main()
