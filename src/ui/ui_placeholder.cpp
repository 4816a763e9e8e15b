// The widgets library; pages are added beside this file.
