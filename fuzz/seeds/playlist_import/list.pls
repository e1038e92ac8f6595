[playlist]
File1=http://127.0.0.1/x
Title1=经济之声
NumberOfEntries=1
Version=2
