$helperLoaded = $helperLoaded + 1;
function helperTwice(%x) { return %x * 2; }
