"""Two instances saving settings at once into the same file: whenever it is
read, the file is a valid settings file holding one save or the other, never
a mix of the two and never a torn or missing file."""

import os
import threading
from concurrent.futures import ThreadPoolExecutor
import time
import unittest

from abuse import parse_settings
from harness import RED, Lumitap, wait_until

SAVES = 12  # per instance
START = {"PCSpeaker": "False", "SoundCard": "False", "Frequency": "57", "TabDuration": "3"}
# The audio menu saves both check marks together; each save picks one of the two.
SAVED_PAIRS = {("True", "False"), ("False", "True")}


class TwoInstancesTest(unittest.TestCase):
    def save_audio_choices(self, app):
        """Picks PC speaker and sound card audio in turn through the context menu."""
        for i in range(SAVES):
            app.click(3, 10, 10)
            app.wait_menu()
            if i % 2 == 0:
                app.tap("p")  # &PC Speaker Audio
            else:
                # "S" names Sound Card Audio and Settings: it only selects, Return chooses.
                app.tap("s")
                app.tap("Return")
            wait_until(lambda: app.menu_window() is None, 10, "the menu to close")

    def test_two_instances_saving_at_once_never_mix_or_tear_the_file(self):
        with Lumitap(START) as first:
            config = os.path.join(first.dir, "config")
            with Lumitap(None, extra_env={"XDG_CONFIG_HOME": config}) as second:
                first.wait_color(RED)
                second.wait_color(RED)
                seen, problems, stop = [], [], threading.Event()

                def watch():
                    while not stop.is_set():
                        try:
                            with open(first.settings_path, "rb") as f:
                                data = f.read()
                            values = parse_settings(data)["Settings"]
                            pair = (values["PCSpeaker"], values["SoundCard"])
                            if pair not in SAVED_PAIRS and pair != ("False", "False"):
                                problems.append(f"a mix {pair}: {data!r}")
                            elif pair == ("False", "False") and seen and seen[-1] != pair:
                                problems.append(f"a save undone: {data!r}")
                            if values.get("Frequency") != "57" or values.get("TabDuration") != "3":
                                problems.append(f"other settings lost: {data!r}")
                            seen.append(pair)
                        except (OSError, ValueError, KeyError) as e:
                            problems.append(f"{type(e).__name__} {e}")
                        time.sleep(0.001)

                watcher = threading.Thread(target=watch)
                watcher.start()
                try:
                    with ThreadPoolExecutor(2) as pool:
                        for saving in [pool.submit(self.save_audio_choices, app) for app in (first, second)]:
                            saving.result(120)
                finally:
                    stop.set()
                    watcher.join()
                self.assertEqual(problems[:5], [])
                self.assertGreater(len(seen), 10)
                with open(first.settings_path, "rb") as f:
                    final = parse_settings(f.read())["Settings"]
                # Each instance's last save was its sound card choice.
                self.assertEqual((final["PCSpeaker"], final["SoundCard"]), ("False", "True"))
                self.assertIsNone(first.proc.poll(), first.output())
                self.assertIsNone(second.proc.poll(), second.output())


if __name__ == "__main__":
    unittest.main()
