// Shared by the bench's pages. "#dark" in the URL picks the dark colour
// scheme (run in <head>, before the page is drawn). After loading, every word
// the page laid out is listed with its box in CSS pixels, [word, left, top,
// width, height], in <body data-visible-words>; the bench keeps those wholly
// inside the window, so the truth comes from the page itself.
if (location.hash === "#dark")
  document.documentElement.className = "dark";
window.addEventListener("load", () => {
  const words = [];
  const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT, {
    acceptNode: (node) => node.parentElement.closest("script") ? NodeFilter.FILTER_REJECT : NodeFilter.FILTER_ACCEPT,
  });
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    const pattern = /\S+/g;
    for (let match = pattern.exec(node.data); match; match = pattern.exec(node.data)) {
      const range = document.createRange();
      range.setStart(node, match.index);
      range.setEnd(node, match.index + match[0].length);
      const box = range.getBoundingClientRect();
      if (box.width > 0 && box.height > 0)
        words.push([match[0], box.left, box.top, box.width, box.height]);
    }
  }
  document.body.dataset.visibleWords = JSON.stringify(words);
});
