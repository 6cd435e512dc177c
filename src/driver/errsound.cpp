// placeholder, replaced by the terminal layer
