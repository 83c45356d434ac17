#!/usr/bin/python3
"""vendrel-cli report rendered in headless Chromium, driven through its driver.

The page of the test hack against its clean image must hold every changed species with exactly
its changed fields, a name holding <script> as text, a filter that narrows the list as one
types, and nothing that leaves the page: the browser runs with the network cut off and every
picture still loads. A screenshot of the page's top is taken (and kept where SCREENSHOT says).

    report_browser_test.py VENDREL_CLI WRITE_REPORT_ROMS [SCREENSHOT.png]
"""

import os
import shutil
import subprocess
import sys
import tempfile

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By

CHANGED = {
    "species-1": {"stat-speed", "types", "learnset", "tmhm"},
    "species-3": {"name", "catchRate"},
    "species-4": {"abilities", "items", "growth", "eggGroups", "evolution-1"},
    "species-25": {"stat-hp", "stat-spAttack", "learnset", "tmhm"},
}


def browser(profile):
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for argument in ("--headless", "--disable-gpu", "--no-first-run",
                     "--disable-background-networking", "--disable-component-update",
                     "--disable-sync", "--user-data-dir=" + profile, "--window-size=1000,760"):
        options.add_argument(argument)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")  # Chromium's sandbox refuses to run as root
    return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)


def check(condition, message):
    if not condition:
        raise AssertionError(message)


def visible_species(driver):
    return {card.get_attribute("id")
            for card in driver.find_elements(By.CSS_SELECTOR, "article.species")
            if card.is_displayed()}


def main():
    cli, write_roms = sys.argv[1], sys.argv[2]
    screenshot = sys.argv[3] if len(sys.argv) > 3 else None
    work = tempfile.mkdtemp(prefix="vendrel-report-")
    driver = None
    try:
        subprocess.run([write_roms, work], check=True)
        page = os.path.join(work, "report.html")
        subprocess.run([cli, "--inis", os.path.join(work, "inis"), "report",
                        os.path.join(work, "hack.gba"), "--against",
                        os.path.join(work, "clean.gba"), "--out", page], check=True)

        driver = browser(os.path.join(work, "profile"))
        driver.execute_cdp_cmd("Network.enable", {})
        driver.execute_cdp_cmd("Network.emulateNetworkConditions", {
            "offline": True, "latency": 0, "downloadThroughput": 0, "uploadThroughput": 0})
        driver.get("file://" + page)

        # Nothing fetched but the page itself, and every picture decoded from its data: URI.
        fetched = driver.execute_script(
            "return performance.getEntriesByType('resource').map(e => e.name)"
            ".filter(name => !name.startsWith('data:'))")
        check(fetched == [], "the page fetched %s" % fetched)
        images = driver.execute_script(
            "return [...document.images].map(i => [i.complete, i.naturalWidth, i.src.slice(0, 22)])")
        check(len(images) == len(CHANGED), "pictures: %s" % images)
        for complete, width, source in images:
            check(complete and width == 64 and source == "data:image/png;base64,",
                  "a picture did not load: %s" % [complete, width, source])

        # Every changed species, and in each exactly the changed fields.
        found = {card.get_attribute("id"): {field.get_attribute("data-field") for field in
                                             card.find_elements(By.CSS_SELECTOR,
                                                                "[data-field].changed")}
                 for card in driver.find_elements(By.CSS_SELECTOR, "article.species")}
        check(found == CHANGED, "changed fields %s, expected %s" % (found, CHANGED))
        check(driver.find_element(By.ID, "changed-count").text == "4", "the summary's count")

        # The name holding <script> is text, and the page runs its filter's script alone.
        name = driver.find_element(By.CSS_SELECTOR, "#species-3 .name")
        check(name.text == "<script>", "the name shows as %r" % name.text)
        check(driver.execute_script("return document.scripts.length") == 1, "scripts on the page")

        if screenshot:
            driver.save_screenshot(screenshot)
        shot = os.path.join(work, "top.png")
        check(driver.save_screenshot(shot), "no screenshot")
        with open(shot, "rb") as file:
            check(file.read(8) == b"\x89PNG\r\n\x1a\n", "the screenshot is no PNG")

        # The filter narrows the list by name or type as one types.
        box = driver.find_element(By.ID, "filter")
        check(box.is_displayed(), "the filter box is hidden")
        for typed, expected in (("pika", {"species-25"}), ("fire", {"species-4"}),
                                ("grass", {"species-1", "species-3"}), ("", set(CHANGED))):
            box.clear()
            if typed:
                box.send_keys(typed)
            else:
                box.send_keys("x\b")  # an input event that leaves the box empty
            shown = visible_species(driver)
            check(shown == expected, "filter %r shows %s, expected %s" % (typed, shown, expected))
        print("report_browser_test: %d species, fields, escaping, filter, no request: ok"
              % len(CHANGED))
        return 0
    finally:
        if driver is not None:
            driver.quit()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
