"""The art and sound generators, on small recipes."""

import sys
import tempfile
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tools" / "generators"))

import make_art
import recipes
from sound import dsp, music


class RecipesTest(unittest.TestCase):
    def setUp(self):
        self.folder = Path(self.enterContext(tempfile.TemporaryDirectory()))
        self.output = self.folder / "out"

    def make_art(self, text):
        (self.folder / "area.art").write_text(text)
        make_art.generate(self.folder, self.output)

    def test_mistakes_name_their_line(self):
        for text, message in [
            ("box a\nbox a", "area.art:2: 'UI/a' is already defined at .*area.art:1"),
            ("# note\nbox a fil=#ffffff", "area.art:2: 'box' has no option 'fil'"),
            ("box a fill=mauve", "area.art:1: unknown paint 'mauve'"),
            ("box ../a", "area.art:1: 'UI/../a' is not a usable name"),
            ("stack a\n  b", "area.art:2: unknown sprite 'b'"),
            ("stack a\n  a", "is drawn from itself"),
            ("alias a b\nalias b a", "leads back to itself"),
        ]:
            with self.subTest(text), self.assertRaisesRegex(recipes.RecipeError, message):
                self.make_art(text)

    def test_only_changed_sprites_are_written_and_removed_ones_go(self):
        (self.folder / "map.svg").write_text('<svg viewBox="0 0 30 20"><g fill="{red}"/><sprite name="kept"/></svg>')
        recipe = "paint red #ff0000\nbox kept size=8 fill=#0000ff\natlas Map\nsvg isle map.svg\nalias land Map/isle\n"
        self.make_art(recipe + "box gone")
        kept = self.output / "sprites/UI/kept.svg"
        first_writing = kept.stat().st_ino
        self.make_art(recipe)
        self.assertEqual(kept.stat().st_ino, first_writing)
        self.assertFalse((self.output / "sprites/Map/gone.svg").exists())
        self.assertIn("Map/land\tsprites/Map/isle.svg\t30\t20\t", (self.output / "sprites.tsv").read_text())
        self.assertRegex((self.output / "sprites/Map/isle.svg").read_text(), "(?s)#ff0000.*#0000ff")

    def test_a_loop_is_in_tune_and_its_last_note_rings_over_its_start(self):
        file = self.folder / "area.sound"
        file.write_text("music a tempo=240 reverb=0\n  chords Dm\n  flute . 3\n")
        left, _ = music.render(recipes.read_recipe(file)[0], 0)
        self.assertEqual(len(left), dsp.RATE)
        self.assertGreater(max(left[:100]), 0.01)
        note = left[dsp.RATE // 2 :]
        periods = sum(before < 0 <= after for before, after in zip(note, note[1:]))
        self.assertAlmostEqual(periods, 440 / 2, delta=2)  # the fifth of D is A


if __name__ == "__main__":
    unittest.main()
