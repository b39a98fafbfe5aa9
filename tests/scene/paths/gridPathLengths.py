# Reachability and shortest path lengths on grids, with NetworkX, for the A* tests.
# Input (argv[1]): blocks separated by lines of "--". A block starts with "columns rows diagonal
# cutCorners", then one line per row ('#' a wall, '.' open), then "sx sy dx dy" lines.
# Output: per pair, "1 length" when the destination can be reached, else "0 0".
#
# Steps go to the 4 edge neighbours, and with diagonal to the 4 corner neighbours too; without
# cutCorners a diagonal step needs both cells that share an edge with its two ends to be open.
import math
import sys

try:
    import networkx as nx
except ImportError:
    # A Python of its own ahead on PATH does not see the system's packages.
    sys.path.append('/usr/lib/python3/dist-packages')
    import networkx as nx

for block in sys.argv[1].split("--"):
    lines = [line for line in block.strip().splitlines() if line.strip()]
    columns, rows, diagonal, cut = (int(v) for v in lines[0].split())
    cells = lines[1:1 + rows]
    pairs = [tuple(int(v) for v in line.split()) for line in lines[1 + rows:]]

    def open_cell(x, y):
        return 0 <= x < columns and 0 <= y < rows and cells[y][x] != '#'

    graph = nx.Graph()
    steps = [(1, 0), (0, 1)] + ([(1, 1), (1, -1)] if diagonal else [])
    for y in range(rows):
        for x in range(columns):
            if not open_cell(x, y):
                continue
            graph.add_node((x, y))
            for dx, dy in steps:
                nx_, ny = x + dx, y + dy
                if not open_cell(nx_, ny):
                    continue
                if dx and dy and not cut and not (open_cell(nx_, y) and open_cell(x, ny)):
                    continue
                graph.add_edge((x, y), (nx_, ny), weight=math.hypot(dx, dy))

    def estimate(a, b):
        return math.hypot(a[0] - b[0], a[1] - b[1])

    for sx, sy, dx, dy in pairs:
        if nx.has_path(graph, (sx, sy), (dx, dy)):
            length = nx.astar_path_length(graph, (sx, sy), (dx, dy), heuristic=estimate, weight="weight")
            print(f"1 {length:.6f}")
        else:
            print("0 0")
